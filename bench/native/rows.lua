local n, t = 200, 0
local a, b = {}, {}
for i = 0, n - 1 do
    local ra, r = {}, {}
    a[i], b[i] = ra, r
    for j = 0, n - 1 do ra[j] = i + j; r[j] = i - j end
end
for i = 0, n - 1 do
    local ra = a[i]
    for j = 0, n - 1 do
        local s = 0
        for k = 0, n - 1 do local r = b[k]; s = s + ra[k] * r[j] end
        t = t + s
    end
end
-- Kavro's integers are 32 bits and wrap: the sum is wrapped so at the end.
t = t % 4294967296
if t >= 2147483648 then t = t - 4294967296 end
print(t)
