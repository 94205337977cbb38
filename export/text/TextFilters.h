#pragma once
// The text-item filters: CSV, plain text, RTF (also saved as .doc) and Excel.
