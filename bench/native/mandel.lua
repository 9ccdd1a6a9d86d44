local n, s = 600, 0
for i = 0, n - 1 do
    local cy = i * (2.0 / n) - 1.0
    for j = 0, n - 1 do
        local cx = j * (3.0 / n) - 2.0
        local x, y, w = 0.0, 0.0, 1
        for k = 1, 50 do
            if w ~= 0 then
                local t = x * x - y * y + cx
                y = 2.0 * x * y + cy
                x = t
                if x * x + y * y > 4.0 then w = 0 end
            end
        end
        s = s + w
    end
end
print(s)
