i = 1
while i <= 200000 do print(i); i = i + 1 end
