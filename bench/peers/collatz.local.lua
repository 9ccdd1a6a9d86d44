-- The Collatz conjecture: for every n up to the limit, the steps x -> x / 2 or 3x + 1 down to
-- one; the sum of the steps. Integers, a nested loop left by an assignment to its variable.
local limit, steps = 100000, 0
for n = 1, limit do
    local x = n
    local k = 1
    repeat
        if x == 1 then
            k = 1000
        else
            if x % 2 == 0 then x = math.floor(x / 2) else x = 3 * x + 1 end
            steps = steps + 1
        end
        k = k + 1
    until k > 1000
end
print(steps)
