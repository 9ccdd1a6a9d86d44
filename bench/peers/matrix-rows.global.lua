-- A matrix stored as rows: a table of rows, each row a table of its own.
n = 1000
m = {}
i = 0
while i <= n - 1 do
    r = {}
    m[i] = r
    j = 0
    while j <= n - 1 do r[j] = i + j; j = j + 1 end
    i = i + 1
end
s = 0
i = 0
while i <= n - 1 do
    r = m[i]
    j = 0
    while j <= n - 1 do s = s + r[j]; j = j + 1 end
    i = i + 1
end
print(s)
