// Test doubles and helpers shared by the test programs; never linked into the
// product.
#pragma once
