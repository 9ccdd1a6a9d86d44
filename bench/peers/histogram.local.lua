-- A histogram of pseudo-random numbers: the element at a computed index grows by one; at the end
-- a weighted sum.
local n, x, s = 20000000, 1, 0
local h = {}
for i = 0, 999 do h[i] = 0 end
for i = 1, n do
    x = (x * 1103 + 12345) % 65536
    h[x % 1000] = h[x % 1000] + 1
end
for i = 0, 999 do s = s + h[i] * (i % 10) end
print(s)
