local function f(x) return x * x + 1.0 / (1.0 + x) end
local n, s = 2000000, 0.0
local h = 1.0 / n
for i = 0, n - 1 do s = s + f(i * h) end
print(string.format("%.6f", s * h))
