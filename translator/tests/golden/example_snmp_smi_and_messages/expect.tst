
**** Pre-formatted input block for module Mgmt-Structure-1 ****

*******************************************************************************
Item: Mgmt_Structure_1_ObjectName_OBJECT_IDENTIFIER
TableIndex: 4
BaseType: OBJECT_IDENTIFIER
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Mgmt_Structure_1_ObjectSyntax_CHOICE
TableIndex: 12
BaseType: CHOICE
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Mgmt_Structure_1_SimpleSyntax_CHOICE
TableIndex: 43
BaseType: CHOICE
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Mgmt_Structure_1_SimpleSyntax_CHOICE_number_INTEGER
TableIndex: 53
BaseType: INTEGER
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Mgmt_Structure_1_SimpleSyntax_CHOICE_string_OCTET_STRING
TableIndex: 63
BaseType: OCTET_STRING
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Mgmt_Structure_1_SimpleSyntax_CHOICE_object_OBJECT_IDENTIFIER
TableIndex: 71
BaseType: OBJECT_IDENTIFIER
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Mgmt_Structure_1_SimpleSyntax_CHOICE_empty_NULL
TableIndex: 79
BaseType: NULL
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Mgmt_Structure_1_ApplicationSyntax_CHOICE
TableIndex: 88
BaseType: CHOICE
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Mgmt_Structure_1_NetworkAddress_CHOICE
TableIndex: 149
BaseType: CHOICE
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Mgmt_Structure_1_IpAddress_OCTET_STRING
TableIndex: 194
BaseType: OCTET_STRING
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Mgmt_Structure_1_Counter_INTEGER
TableIndex: 242
BaseType: INTEGER
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Mgmt_Structure_1_Gauge_INTEGER
TableIndex: 292
BaseType: INTEGER
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Mgmt_Structure_1_TimeTicks_INTEGER
TableIndex: 342
BaseType: INTEGER
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Mgmt_Structure_1_Opaque_OCTET_STRING
TableIndex: 392
BaseType: OCTET_STRING
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************

**** Pre-formatted input block for module Mgmt-Messages-1 ****

*******************************************************************************
Item: Mgmt_Messages_1_Message_SEQUENCE
TableIndex: 4
BaseType: SEQUENCE
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Mgmt_Messages_1_Message_SEQUENCE_version_INTEGER
TableIndex: 16
BaseType: INTEGER
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Mgmt_Messages_1_Message_SEQUENCE_community_OCTET_STRING
TableIndex: 34
BaseType: OCTET_STRING
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Mgmt_Messages_1_PDUs_CHOICE
TableIndex: 53
BaseType: CHOICE
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Mgmt_Messages_1_PDU_SEQUENCE
TableIndex: 250
BaseType: SEQUENCE
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Mgmt_Messages_1_PDU_SEQUENCE_request_id_INTEGER
TableIndex: 262
BaseType: INTEGER
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Mgmt_Messages_1_PDU_SEQUENCE_error_status_INTEGER
TableIndex: 272
BaseType: INTEGER
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Mgmt_Messages_1_PDU_SEQUENCE_error_index_INTEGER
TableIndex: 330
BaseType: INTEGER
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Mgmt_Messages_1_Trap_PDU_SEQUENCE
TableIndex: 375
BaseType: SEQUENCE
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Mgmt_Messages_1_Trap_PDU_SEQUENCE_enterprise_OBJECT_IDENTIFIER
TableIndex: 387
BaseType: OBJECT_IDENTIFIER
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Mgmt_Messages_1_Trap_PDU_SEQUENCE_generic_trap_INTEGER
TableIndex: 407
BaseType: INTEGER
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Mgmt_Messages_1_Trap_PDU_SEQUENCE_specific_trap_INTEGER
TableIndex: 473
BaseType: INTEGER
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Mgmt_Messages_1_VarBind_SEQUENCE
TableIndex: 506
BaseType: SEQUENCE
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Mgmt_Messages_1_VarBindList_SEQUENCE_OF
TableIndex: 543
BaseType: SEQUENCE_OF
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
