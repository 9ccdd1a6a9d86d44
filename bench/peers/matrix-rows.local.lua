-- A matrix stored as rows: a table of rows, each row a table of its own.
local n = 1000
local m = {}
for i = 0, n - 1 do
    local r = {}
    m[i] = r
    for j = 0, n - 1 do r[j] = i + j end
end
local s = 0
for i = 0, n - 1 do
    local r = m[i]
    for j = 0, n - 1 do s = s + r[j] end
end
print(s)
