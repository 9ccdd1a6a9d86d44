# 32-bit integers, as Kavro's: the sum wraps.
s = 0
i = 1
while i <= 10000000:
    s = s + i
    if s > 2147483647:
        s = s - 4294967296
    i = i + 1
print(s)
