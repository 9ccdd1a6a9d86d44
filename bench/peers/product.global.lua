-- The product of two matrices stored as rows: a table of rows, each row a table of its own.
n = 200
a, b, c = {}, {}, {}
i = 0
while i <= n - 1 do
    ra, rb = {}, {}
    a[i] = ra; b[i] = rb; c[i] = {}
    j = 0
    while j <= n - 1 do
        ra[j] = (i + j) % 7 - 3
        rb[j] = (i * j) % 5 - 2
        j = j + 1
    end
    i = i + 1
end
i = 0
while i <= n - 1 do
    ra, rc = a[i], c[i]
    j = 0
    while j <= n - 1 do
        s = 0
        k = 0
        while k <= n - 1 do rb = b[k]; s = s + ra[k] * rb[j]; k = k + 1 end
        rc[j] = s
        j = j + 1
    end
    i = i + 1
end
total = 0
i = 0
while i <= n - 1 do
    rc = c[i]
    j = 0
    while j <= n - 1 do total = total + rc[j] * (j % 3 + 1); j = j + 1 end
    i = i + 1
end
print(total)
