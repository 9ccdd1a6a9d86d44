n = 2000000
a = {}
i = 2
while i <= n do a[i] = 1; i = i + 1 end
i = 2
while i <= n do
    if a[i] == 1 and i <= math.floor(n / i) then
        k = i
        while k <= math.floor(n / i) do a[i * k] = 0; k = k + 1 end
    end
    i = i + 1
end
count = 0
i = 2
while i <= n do
    if a[i] == 1 then count = count + 1 end
    i = i + 1
end
print(count)
