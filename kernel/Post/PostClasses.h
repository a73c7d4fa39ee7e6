#pragma once
// Everything of the post-processor area that the kernel registers while it starts: the file entities, the
// post-processor and tool sheet plans, the External Toolpath plan, the CL data reader of the Database Loader
// and the post-processor macro functions.

void RegisterPostClasses();
