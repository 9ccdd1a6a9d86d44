local n = 1000
local m = {}
for i = 0, n - 1 do
    local row = {}
    m[i] = row
    for j = 0, n - 1 do row[j] = i + j end
end
local s = 0
for i = 0, n - 1 do
    for j = 0, n - 1 do s = s + m[i][j] end
end
print(s)
