-- Lines of Russian text printed, one to a line.
local line = "Съешь же ещё этих мягких французских булок, да выпей чаю."
for i = 1, 200000 do print(line) end
