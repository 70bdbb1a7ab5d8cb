// The unit that compiles cmake/varnikpch.h once for every target that reuses it.
