i = 1
while i <= 200000:
    print(i)
    i = i + 1
