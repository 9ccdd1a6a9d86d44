local n = 2000000
local a = {}
for i = 2, n do a[i] = 1 end
for i = 2, n do
    if a[i] == 1 and i <= math.floor(n / i) then
        for k = i, math.floor(n / i) do a[i * k] = 0 end
    end
end
local count = 0
for i = 2, n do
    if a[i] == 1 then count = count + 1 end
end
print(count)
