-- 32-bit integers, as Kavro's: the sum wraps.
local s = 0
for i = 1, 10000000 do
    s = s + i
    if s > 2147483647 then s = s - 4294967296 end
end
print(s)
