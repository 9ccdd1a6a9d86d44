n = 2000000
a = [0] * (n + 1)
i = 2
while i <= n:
    a[i] = 1
    i = i + 1
i = 2
while i <= n:
    if a[i] == 1 and i <= n // i:
        k = i
        while k <= n // i:
            a[i * k] = 0
            k = k + 1
    i = i + 1
count = 0
i = 2
while i <= n:
    if a[i] == 1:
        count = count + 1
    i = i + 1
print(count)
