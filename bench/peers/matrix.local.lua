-- A two-dimensional array, as Kavro's m[i, j]: one table, the element of row i and column j at
-- i * n + j.
local n = 1000
local m = {}
for i = 0, n - 1 do
    for j = 0, n - 1 do m[i * n + j] = i + j end
end
local s = 0
for i = 0, n - 1 do
    for j = 0, n - 1 do s = s + m[i * n + j] end
end
print(s)
