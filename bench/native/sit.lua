local s, zero = 0, 0
local function stop() s = s + 1; error("stop"); s = s + 1000 end
local function div() if zero == 0 then error("div") end; s = s + math.floor(1 / zero) end
for i = 1, 300000 do
    pcall(stop)
    pcall(div)
end
print(s)
