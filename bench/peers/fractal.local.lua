-- The Mandelbrot set: for every point of a grid, the steps z := z * z + c until |z| exceeds 2
-- (at most a limit); the sum of the steps over all points. Real numbers.
local w, h, limit = 320, 240, 200
local total = 0
for py = 0, h - 1 do
    local y0 = py * 2.5 / h - 1.25
    for px = 0, w - 1 do
        local x0 = px * 3.5 / w - 2.5
        local x, y, n = 0.0, 0.0, 0
        for k = 1, limit do
            local xx, yy = x * x, y * y
            if xx + yy > 4.0 then break end
            y = 2.0 * x * y + y0
            x = xx - yy + x0
            n = k
        end
        total = total + n
    end
end
print(total)
