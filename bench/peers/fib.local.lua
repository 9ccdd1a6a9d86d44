-- Recursive calls: the Fibonacci numbers by their definition, the sum kept in a global variable.
local sum = 0
local function fib(n)
    if n < 2 then sum = sum + n else fib(n - 1); fib(n - 2) end
end
fib(32)
print(sum)
