// Test doubles and helpers shared by the test programs.
#include "support/testsupport.h"
