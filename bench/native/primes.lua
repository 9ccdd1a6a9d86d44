local n, count = 15000, 0
for i = 2, n do
    local prime = 1
    -- As in Kavro, a counted loop runs its body at least once.
    for d = 2, math.max(i - 1, 2) do
        if prime ~= 0 and i % d == 0 then prime = 0 end
    end
    count = count + prime
end
print(count)
