#pragma once

// Name, version and icon of the program as the desktop sees them. Call once the QApplication exists.
void DescribeApplication();
