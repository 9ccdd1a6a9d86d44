-- The product of two matrices stored as rows: a table of rows, each row a table of its own.
local n = 200
local a, b, c = {}, {}, {}
for i = 0, n - 1 do
    local ra, rb = {}, {}
    a[i] = ra; b[i] = rb; c[i] = {}
    for j = 0, n - 1 do
        ra[j] = (i + j) % 7 - 3
        rb[j] = (i * j) % 5 - 2
    end
end
for i = 0, n - 1 do
    local ra, rc = a[i], c[i]
    for j = 0, n - 1 do
        local s = 0
        for k = 0, n - 1 do local rb = b[k]; s = s + ra[k] * rb[j] end
        rc[j] = s
    end
end
local total = 0
for i = 0, n - 1 do
    local rc = c[i]
    for j = 0, n - 1 do total = total + rc[j] * (j % 3 + 1) end
end
print(total)
