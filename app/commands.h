// Puts the program's commands into the command table (once, at start-up).
#pragma once

void RegisterCommands();
