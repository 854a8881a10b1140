#pragma once

// The position of "-log" among the process arguments after the program's
// path (1 or more), 0 when it is absent. The file logs are written only
// when it is there as a whole argument.
int FindLogSwitch();
