-- The spectral norm of the matrix 1 / ((i + j)(i + j + 1) / 2 + i + 1): a function of two
-- integers with a real result, called in the inner loop.
local function a(i, j) return 1.0 / ((i + j) * (i + j + 1) / 2 + i + 1) end
local n, vbv, vv = 1000, 0.0, 0.0
local u, v, w = {}, {}, {}
for i = 0, n - 1 do u[i] = 1.0 end
local function times(to, from)
    for i = 0, n - 1 do
        local s = 0.0
        for j = 0, n - 1 do s = s + a(i, j) * from[j] end
        to[i] = s
    end
end
local function transposed(to, from)
    for i = 0, n - 1 do
        local s = 0.0
        for j = 0, n - 1 do s = s + a(j, i) * from[j] end
        to[i] = s
    end
end
for k = 1, 5 do
    times(w, u); transposed(v, w); times(w, v); transposed(u, w)
end
for i = 0, n - 1 do vbv = vbv + u[i] * v[i]; vv = vv + v[i] * v[i] end
print(string.format("%f", math.sqrt(vbv / vv)))
