#pragma once
// The XML document filter.
