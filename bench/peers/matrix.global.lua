-- A two-dimensional array, as Kavro's m[i, j]: one table, the element of row i and column j at
-- i * n + j.
n = 1000
m = {}
i = 0
while i <= n - 1 do
    j = 0
    while j <= n - 1 do m[i * n + j] = i + j; j = j + 1 end
    i = i + 1
end
s = 0
i = 0
while i <= n - 1 do
    j = 0
    while j <= n - 1 do s = s + m[i * n + j]; j = j + 1 end
    i = i + 1
end
print(s)
