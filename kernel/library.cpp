// The shared library is assembled from the kernel's area libraries; its one export, `entry`, lives in Entry/.
