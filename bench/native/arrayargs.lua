local function edges(v, n) return v[0] + v[n - 1] end
local a, s = {}, 0
for i = 0, 999 do a[i] = i end
for i = 1, 3000000 do s = s + edges(a, 1000) end
print(s)
