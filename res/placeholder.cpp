// Until the resource converter exists, the clock links no resources.
