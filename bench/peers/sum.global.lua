-- 32-bit integers, as Kavro's: the sum wraps.
s = 0
i = 1
while i <= 10000000 do
    s = s + i
    if s > 2147483647 then s = s - 4294967296 end
    i = i + 1
end
print(s)
