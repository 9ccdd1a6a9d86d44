function f(x) return x + 1 end
s = 0
i = 1
while i <= 3000000 do s = f(s); i = i + 1 end
print(s)
