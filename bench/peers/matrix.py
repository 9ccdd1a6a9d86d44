# A two-dimensional array, as Kavro's m[i, j]: one list, the element of row i and column j at
# i * n + j.
n = 1000
m = [0] * (n * n)
i = 0
while i <= n - 1:
    j = 0
    while j <= n - 1:
        m[i * n + j] = i + j
        j = j + 1
    i = i + 1
s = 0
i = 0
while i <= n - 1:
    j = 0
    while j <= n - 1:
        s = s + m[i * n + j]
        j = j + 1
    i = i + 1
print(s)
