#pragma once

// A fuzz target's own folder for the whole run, the current directory from the first input on
// and gone when the run ends; in memory where there is such a folder, since every rewrite
// flushes to disk. The first call makes it, named after the target; later calls do nothing.
void EnterScratchFolder(const char* target);
