def f(x):
    return x + 1
s = 0
i = 1
while i <= 3000000:
    s = f(s)
    i = i + 1
print(s)
