local n, x, a = 3000, 12345, {}
for i = 0, n - 1 do x = (x * 1103 + 12345) % 65536; a[i] = x end
for i = 0, n - 2 do
    for j = 0, n - 2 - i do
        if a[j] > a[j + 1] then a[j], a[j + 1] = a[j + 1], a[j] end
    end
end
print(a[0] .. " " .. a[n - 1])
