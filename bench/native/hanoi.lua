local moves = 0
local function tower(n, from, to, via)
    if n > 0 then
        tower(n - 1, from, via, to)
        moves = moves + 1
        tower(n - 1, via, to, from)
    end
end
tower(21, 1, 3, 2)
print(moves)
