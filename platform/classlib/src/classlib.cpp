// The class library subset: strings, exceptions, dates and times, collections.
