local function edges(v, n) return v[0] + v[n - 1] end
local a, s = {}, 0
for i = 0, 999 do a[i] = i end
for i = 1, 3000000 do s = s + edges(a, 1000) end
-- Kavro's integers are 32 bits and wrap: the sum is wrapped so at the end.
s = s % 4294967296
if s >= 2147483648 then s = s - 4294967296 end
print(s)
