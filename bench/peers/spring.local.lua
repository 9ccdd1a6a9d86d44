-- A chain of weights on springs: positions and velocities in arrays of reals, step by step in
-- time; at the end the sum of the squares.
local n, dt, s = 1000, 0.01, 0.0
local x, v = {}, {}
for i = 0, n - 1 do x[i] = (i % 7) * 0.1; v[i] = 0.0 end
for t = 1, 10000 do
    for i = 1, n - 2 do
        local f = x[i - 1] - 2.0 * x[i] + x[i + 1]
        v[i] = v[i] + f * dt
    end
    for i = 1, n - 2 do x[i] = x[i] + v[i] * dt end
end
for i = 0, n - 1 do s = s + x[i] * x[i] + v[i] * v[i] end
print(string.format("%f", s))
