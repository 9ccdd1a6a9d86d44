# A matrix stored as rows: a list of rows, each row a list of its own.
n = 1000
m = [None] * n
i = 0
while i <= n - 1:
    r = [0] * n
    m[i] = r
    j = 0
    while j <= n - 1:
        r[j] = i + j
        j = j + 1
    i = i + 1
s = 0
i = 0
while i <= n - 1:
    r = m[i]
    j = 0
    while j <= n - 1:
        s = s + r[j]
        j = j + 1
    i = i + 1
print(s)
