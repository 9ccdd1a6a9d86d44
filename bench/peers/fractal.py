# The Mandelbrot set: for every point of a grid, the steps z := z * z + c until |z| exceeds 2
# (at most a limit); the sum of the steps over all points. Real numbers.
w, h, limit = 320, 240, 200
total = 0
py = 0
while py <= h - 1:
    y0 = py * 2.5 / h - 1.25
    px = 0
    while px <= w - 1:
        x0 = px * 3.5 / w - 2.5
        x, y, n = 0.0, 0.0, 0
        k = 1
        while k <= limit:
            xx, yy = x * x, y * y
            if xx + yy > 4.0:
                break
            y = 2.0 * x * y + y0
            x = xx - yy + x0
            n = k
            k = k + 1
        total = total + n
        px = px + 1
    py = py + 1
print(total)
