local n, s = 2000, 0.0
local u, v = {}, {}
for i = 0, n - 1 do u[i] = 0.0; v[i] = 0.0 end
u[n / 2] = 1000.0
for k = 1, 500 do
    for i = 1, n - 2 do
        v[i] = u[i] + 0.25 * (u[i - 1] - 2.0 * u[i] + u[i + 1])
    end
    u, v = v, u
end
for i = 0, n - 1 do s = s + u[i] * u[i] end
print(string.format("%.6f", s))
