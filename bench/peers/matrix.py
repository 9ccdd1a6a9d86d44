n = 1000
m = [[0] * n for _ in range(n)]
i = 0
while i <= n - 1:
    j = 0
    while j <= n - 1:
        m[i][j] = i + j
        j = j + 1
    i = i + 1
s = 0
i = 0
while i <= n - 1:
    j = 0
    while j <= n - 1:
        s = s + m[i][j]
        j = j + 1
    i = i + 1
print(s)
