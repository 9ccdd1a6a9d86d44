-- Start: a program that prints one number. Its time and instructions are the cost of
-- starting, which the table takes off the other cases.
print(0)
