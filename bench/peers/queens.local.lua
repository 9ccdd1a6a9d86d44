-- The placements of n queens on an n by n board: a recursive search with arrays of the columns
-- and diagonals taken.
local n, solutions = 12, 0
local column, diag1, diag2 = {}, {}, {}
local function place(r)
    if r == n then
        solutions = solutions + 1
    else
        for c = 0, n - 1 do
            if column[c] == 0 and diag1[r + c] == 0 and diag2[r - c + n - 1] == 0 then
                column[c] = 1; diag1[r + c] = 1; diag2[r - c + n - 1] = 1
                place(r + 1)
                column[c] = 0; diag1[r + c] = 0; diag2[r - c + n - 1] = 0
            end
        end
    end
end
for i = 0, 2 * n - 1 do diag1[i] = 0; diag2[i] = 0 end
for i = 0, n - 1 do column[i] = 0 end
place(0)
print(solutions)
