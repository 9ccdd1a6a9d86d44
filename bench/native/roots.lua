local s = 0.0
local sqrt = math.sqrt
for i = 1, 20000000 do s = s + sqrt(i) end
print(string.format("%.6f", s))
