#pragma once
// The HTML document filter.
